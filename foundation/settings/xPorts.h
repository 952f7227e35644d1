#pragma once
// The port-name map: settings keep the names "COM1".."COM9" and "LPT1", and
// each PC maps a name to its device in KVUSER.INI [PORTS] of the program's
// LOG folder ("COM1=/dev/ttyUSB0"). Receipt printers and caller-ID devices
// both find their device here.
#include <QString>

// The device path of a port name:
//  - a name that starts with "/" is the device path itself;
//  - a [PORTS] entry for the name (letter case ignored) wins;
//  - otherwise COMn is /dev/ttyS<n-1> and LPTn is /dev/usb/lp<n-1>;
//  - any other name gives the empty text.
QString xPortDevice(const QString& portName);

// Writes the [PORTS] entry of a port name; an empty device removes the
// mapping in effect (the default device applies again). False when KVUSER.INI
// cannot be written.
bool xSetPortDevice(const QString& portName, const QString& device);

// The default device of a port name, without looking at [PORTS].
QString xDefaultPortDevice(const QString& portName);
