#pragma once

// What a design compilation needs from above the import: the model's XML export and the runner of
// the project's copy batches. The program's start and lumeno-dump --compile equip their factory
// alike, so both run the same compilation.

class Factory;

// Makes `factory` write the target files and gives it the compilation's upper steps.
void equipCompileRun(Factory& factory);
