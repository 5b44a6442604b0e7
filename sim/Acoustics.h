#pragma once

#include <QList>

namespace sim {

// One tone burst in the water. Times are simulated milliseconds on the world's clock; the
// level is in dB relative to the Tonebox's full output, as it stands at the listener.
struct Pulse {
    double startMs = 0;
    double widthMs = 0;
    double frequencyHz = 0;
    double levelDb = 0;

    bool operator==(const Pulse&) const = default;
};

using Pulses = QList<Pulse>;

// The water between the Tonebox's transducer and whatever listens to it: it carries what the
// Tonebox sends and brings back what comes in answer, as heard at the Tonebox's hydrophone.
class AcousticPath {
public:
    virtual ~AcousticPath() = default;
    virtual Pulses propagate(const Pulses& sent) = 0;
};

// The tank: how far the transponder hangs from the Tonebox's transducer.
struct Tank {
    static constexpr double DefaultSpeedOfSound = 1500.0; // metres per second

    double distanceMetres = 0;
    double speedOfSound = DefaultSpeedOfSound;

    double oneWayMs() const {
        return speedOfSound > 0 ? distanceMetres / speedOfSound * 1000.0 : 0;
    }
};

} // namespace sim
