#pragma once

// The plug-in's dialog text table "DlgTexte.txt" of the tool folder, and the main program's menu
// and mail tables that the plug-in reads and switches with the visualisation language.

#include "interfaces/CLang.h"

#include <cstdint>
#include <memory>
#include <mutex>

// The tables of a run.
struct DlgTextTables {
    // The first message may come from a worker thread while the UI thread asks for a text.
    std::mutex loading;
    std::unique_ptr<CLang> dialog;
    CLang* menu = nullptr;
    CLang* mail = nullptr;
};
// The current run's.
DlgTextTables& dlgTextTables();

// Read from the tool folder when first asked for.
CLang& dlgTexts();
// Puts another table in its place (a table read from elsewhere; tests).
void setDlgTexts(std::unique_ptr<CLang> table);

// The main program owns these; null until it hands them over.
void setHostMenuTexts(CLang* table);
CLang* hostMenuTexts();
void setHostMailTexts(CLang* table);
CLang* hostMailTexts();

// Switches the dialog, menu and mail tables to the language.
void switchTextTables(int32_t language);
// The number (from 1) of the language the dialog table shows: the visualisation language.
int32_t dialogLanguage();
