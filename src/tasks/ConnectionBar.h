#pragma once

#include <QString>

class SerialPort;

// What the connection bar of the main window shows of one serial port: its number, the device
// behind it, the adapter's own description and the state of the link.
struct PortStatus {
    enum class State {
        NotUsed,  // port number 0
        Open,     // open and working
        Closed,   // closed, the device is there
        Missing,  // the device is not there (unplugged)
        Returned, // the device went away and is back: the port can be opened again
        Denied,   // the device is there but this user may not open it
    };
    QString role;        // "Transponder", "Tonebox"
    int number = 0;      // COMn
    QString device;      // /dev/ttyUSB0
    QString description; // manufacturer, product and serial number of the adapter
    State state = State::NotUsed;
    QString error; // what went wrong, for Missing and Denied
    QString hint;  // how to fix it, for Denied

    // One line: "Transponder: COM1 /dev/ttyUSB0 (FTDI FT232R USB UART A12BC3): open".
    QString text() const;
    // The state in a word, for the line and for tests.
    static QString StateName(State state);
};

// What is known of a device file, gathered apart so that the rules can be tried without one.
struct DeviceFacts {
    bool exists = false;
    bool accessible = false; // this user may read and write it
    QString group;           // the group that owns it
    QString description;     // from the system's serial port list
};

// The facts of a device as the system has them now.
DeviceFacts FactsOf(const QString& device);

// The rules: the status of a port from its number, device, whether it is open, whether it
// was lost while open, and the device facts.
PortStatus DecidePortStatus(const QString& role, int number, const QString& device, bool open,
                            bool lost, const DeviceFacts& facts);

// The status of one of the program's ports now (null: not installed).
PortStatus CurrentPortStatus(const QString& role, SerialPort* port);
