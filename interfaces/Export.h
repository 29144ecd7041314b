#pragma once

// Everything in the deliverables is hidden unless marked: these are the functions and classes
// that one deliverable offers another (and that programs bind by name at run time).
#define LUMENO_API __attribute__((visibility("default")))
#define STAVIO_API __attribute__((visibility("default")))
#define PAGORA_API __attribute__((visibility("default")))
#define SERILO_API __attribute__((visibility("default")))
#define COMMON_API __attribute__((visibility("default")))

// The basic-functions library is linked into the program and into each library that logs or opens
// project files. Its functions stay visible, so the dynamic linker binds every copy to the
// program's one: one log, one project folder, one log buffer per process.
#define FUNDEL_API __attribute__((visibility("default")))
