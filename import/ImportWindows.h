#pragma once

// Tells the main window how to make the document windows and the tax map window that its menu
// commands open. Called once before the main window's commands are used.
void RegisterImportWindows();
