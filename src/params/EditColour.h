#pragma once

// How a task window colours an editable value: white as read, orange while edited and not
// yet written, red when the read failed or the value is not valid.
enum class EditColour { White, Orange, Red };
