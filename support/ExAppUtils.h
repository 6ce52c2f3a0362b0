#pragma once

// The program's shared support routines: options file, version and system texts, small text
// routines and the elapsed-time text.
#include "support/ElapsedTime.h"
#include "support/OptionsFile.h"
#include "support/SystemInfo.h"
#include "support/TextRoutines.h"
#include "support/VersionInfo.h"
#include "support/feedback/FeedbackWindows.h"
#include "support/feedback/RowMarking.h"
