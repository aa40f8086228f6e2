// Placeholder until the identifier table lands.
#include "scanner/identifier_table.h"
IdentifierTable identifier_table;
const char* IdentifierTable::install(const char*) { return slots[0]; }
int IdentifierTable::clear() { return 1; }
const char* install_identifier(const char* text) { return identifier_table.install(text); }
int clear_identifiers() { return identifier_table.clear(); }
