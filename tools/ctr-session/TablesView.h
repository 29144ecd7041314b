#pragma once

class CCommInterface;

// The value interface's tables on standard output, one TAB-separated line each:
// "value" id, area class, type, kind, size and address of each descriptor in id order; "message"
// id, type, kind, size and address of each message element; "list" io, recorded, analog and burst
// with their ids in structure-list order; "connection" with the connection's kind and online state.
void printTables(const CCommInterface& comm);
