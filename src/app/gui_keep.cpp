// keeps the gui library non-empty
