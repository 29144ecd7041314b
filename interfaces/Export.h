#pragma once

// Everything in the deliverables is hidden unless marked: these are the functions and classes
// that one deliverable offers another (and that programs bind by name at run time).
#define LUMENO_API __attribute__((visibility("default")))
#define STAVIO_API __attribute__((visibility("default")))
#define PAGORA_API __attribute__((visibility("default")))
#define SERILO_API __attribute__((visibility("default")))
#define COMMON_API __attribute__((visibility("default")))

// What the basic-functions library libfundel.so offers. The program and every library that logs or
// opens project files link that one shared library rather than a copy of their own, so a process
// has one log, one log buffer and one project folder without relying on the program exporting its
// symbols or on the dynamic linker binding copies together.
#define FUNDEL_API __attribute__((visibility("default")))
