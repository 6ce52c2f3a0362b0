#pragma once

#include <QByteArray>

// Reads bytes from outside as a data packet and uses what was read: navigation, values, nested
// tables, writing it again. A packet that reads must write, and what it writes must read back
// to the same text after one round. Failures other than the dataset's own errors abort.
void exercisePacket(const QByteArray &bytes);
