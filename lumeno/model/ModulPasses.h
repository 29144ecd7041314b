#pragma once

// Small checks of the tree passes that callers outside the module tree use.

// 1 when `text` holds at least `count` commas; a null text holds none.
int hasMinCommaCount(const char* text, int count);
