#pragma once

// What the action objects of the module tree become for the controller, and what their actions do
// on the PC when a view opens, is clicked and closes.

class Modul;

// Per module in pre-order, its controller surfaces written as a design compilation writes them for
// that module; per action object and touch key, its target data records (the action records named
// by their tags), its C line, the module-table lines and the doACNPROC cases its actions added.
// Then the rows of the global action-key table as generated.
void printActionRecords(Modul& root);

// Per module in pre-order and per visualisation surface: the actions that run when a view of it
// opens, when each action icon is clicked and when the view closes, in that order. Actions that
// change elements are carried out, each alone, and print the element and its value before and
// after; the others are described and not carried out, so no window, message box or connection is
// touched.
void printRunActions(Modul& root);
