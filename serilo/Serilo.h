#pragma once

// The connection library's exports: plain C functions that the program binds by name. Results of
// 0 or above are success (a count where there is one), negative results are failures.

#include "interfaces/Export.h"

extern "C" {

// The library's run, with the settings files of that moment, is made by the first call of any of
// its functions and ends with cclStopLibrary or when the library is unloaded; its end closes the
// port, and a call after cclStopLibrary makes a new run. Loading the library makes nothing. A
// caller needs neither of these two: cclStartLibrary makes the run at once when there is none
// (a second call changes nothing), cclStopLibrary ends it early. Both answer 0, cclStartLibrary
// -1 when the run could not be made.
SERILO_API int cclStartLibrary(void);
SERILO_API int cclStopLibrary(void);

// Opens the port named by a decimal number (1-6 COM port, 7 USB bridge, above 7 no port at all);
// 0 or "" takes the port of the settings file.
SERILO_API int cclOpenConnection(const char* port);
SERILO_API int cclCloseConnection(void);
// Shows the port dialog and stores the choice for the next opening.
SERILO_API int cclConfigureConnection(void);
// "light..." chooses the light variant, with optional serial values "light:baud,bits,parity,stop".
SERILO_API void cclSetVersion(const char* text);
// Chooses the language of the library's dialogs and messages; answers the index it keeps.
SERILO_API int cclSetLanguage(int language);

// Sends one request frame (at most 240 data bytes) and waits for its acknowledge; 0 or -1.
SERILO_API int cclSendCommand(int src, int dst, int cmd1, int cmd2, const unsigned char* data, unsigned char len);
// Reads one answer frame into `buffer` (room for 240 bytes); its data length, -23 or -1.
SERILO_API int cclReceiveAnswer(unsigned char* buffer);
SERILO_API int cclGetCmdBytes(unsigned char* cmd1, unsigned char* cmd2);
SERILO_API int cclExtendedInfo(void);
// Kind 1: the burst block id of the last answer.
SERILO_API int cclGetExtInfo(int kind, unsigned char* out);
// Reads one burst block into `buffer` (room for 1024 bytes); its size, or a negative code.
SERILO_API int cclGetBurstBlock(unsigned char* buffer);
// Fetches `total` bytes block by block into `buffer`; the count received or -1.
SERILO_API int cclReceiveBigAnswer(int src, int dst, int cmd1, unsigned char* buffer, int total);

SERILO_API int cclWrite(const unsigned char* data, unsigned char n, int timeout);
SERILO_API int cclRead(unsigned char* buffer, unsigned char n, int timeout);
SERILO_API int cclClear(void);
// The handle of the open port, -1 when it is closed.
SERILO_API int cclGetComHandle(void);
}
