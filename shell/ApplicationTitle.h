#pragma once

#include <QString>

// The application title: window captions, the status message and the about box are built from it.
QString ApplicationTitle();
