// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QObject;

namespace kalvetra {

// Two events that the program sends to AT-SPI screen readers itself, because Qt 6.4's AT-SPI
// adaptor does not send them as they are needed (see AtSpiSignals.cpp). Each returns whether it
// was sent: false without a screen readers' bus (another platform, or no screen reader), or
// for an object Qt has not described.

// `object` is, or is no longer, partially checked ("indeterminate").
bool sendMixedStateChanged(QObject* object, bool mixed);

// `object`'s description is now `description`: a screen reader speaks the new description of
// the element that has the focus.
bool sendDescriptionChanged(QObject* object, const QString& description);

} // namespace kalvetra
