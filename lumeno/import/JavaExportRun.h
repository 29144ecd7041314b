#pragma once

// The Java export of a design compilation: the root module's main surface is written as
// "visdata.java" and "comdata.java" into the output folder.
void runJavaExport();
