/*
 * Keeps the numbered bilingual message table and hands out its rows in Windows-1252. The table is
 * a compile-time array of UTF-8 literals whose position is the message number. The first call of
 * errorText converts the whole array once into a function-local static, and later calls only index
 * the finished result. That static owns the converted strings and also holds the views that
 * callers receive, so the strings have to be complete and must not move once the views exist.
 * Placeholders such as "%s" pass through untouched, because filling them in is left to the caller.
 */
#include "lumeno/plugin/ErrorTexts.h"

#include "platform/Codec.h"

#include <array>
#include <string>
#include <vector>

namespace {

// One message as it is typed in the source, before conversion. The table is filled by position, so
// the first literal of a pair becomes the German text and the second the English one; swapping the
// two still compiles and would silently exchange the languages. Both texts of a pair need the same
// placeholders in the same order, so that one argument list fits either language. Row 18, for
// example, takes a string and then a number in both, while row 7 takes nothing.
struct Utf8Row {
    // A plain pointer rather than std::string keeps the struct usable in a constexpr array, and
    // the literal it points to lives for the whole program. The literals carry no u8 prefix, so
    // their bytes are UTF-8 only when the compiler's execution character set is UTF-8, which the
    // conversion further down relies on. Umlauts take two bytes here: "Name enthält ungültige
    // Zeichen" in row 38 has 30 characters but occupies 32 bytes before the terminating zero.
    const char* german;
    // Must be given for every row. An aggregate initializer accepts missing trailing values
    // without an error and leaves the pointer null, and the same holds for a whole row missing at
    // the end of the table. A surplus row, by contrast, does not compile. A new message therefore
    // goes at the end together with a raised errorTextCount; inserting it in the middle would
    // renumber the rows behind it, so that a caller asking for 38 would get the text that used to
    // be 37.
    const char* english;
};

// Written in UTF-8 so the German rows stay readable; the reporter works in the code page.
constexpr std::array<Utf8Row, errorTextCount> utf8Rows{{
    {"Submodul-ID %s nicht gefunden", "Submodule-ID %s not found"},           // 0
    {"Modul %s wurde nicht gefunden", "Module %s not found"},                 // 1
    {"Picture %s nicht gefunden", "Picture %s not found"},                    // 2
    {"Element %s nicht gefunden", "Element %s not found"},                    // 3
    {"Darstellungsart in %s nicht gefunden", "Display type in %s not found"}, // 4
    {"Bitmap %s nicht gefunden", "Bitmap %s not found"},                      // 5
    {"Typ ID %s nicht gefunden", "Type ID %s not found"},                     // 6
    {"Fehlende Typ ID", "Missing Type ID"},                                   // 7
    {"EBIN hat keine EB_ENTRYs", "Missing EB_ENTRYs in EBIN"},                // 8
    {"EB_ENTRY hat keine Description", "Missing description in EB_ENTRY"},    // 9
    {"Der ComType für die Visualisierung fehlt oder der Assignstring ist leer",
     "ComType for visualization is missing or assignstring is empty"},                    // 10
    {"ComType muss leer sein", "ComType has to be empty"},                                // 11
    {"AssignString zu kurz", "AssignString too short"},                                   // 12
    {"Element hat kein Assign", "Missing assign in element definition"},                  // 13
    {"bei PosDesc (PD) sind 2 Argumente erforderlich", "2 arguments necessary for PosDesc (PD)"}, // 14
    {"Der Y-Wert muss negativ sein", "Y-value has to be negativ"},                        // 15
    {"Der Yu-Wert muss mindestens 8 Punkte kleiner als yo sein",
     "Yu-value has to be at least 8 points smaller than yo"}, // 16
    {"Text %s zu lang", "Text %s too long"},                  // 17
    {"Untermodulinstanzname %s mehrfach vorhanden (in den ersten %d Zeichen identisch)",
     "Multiple name of submodule instance %s (the first %d characters are identical)"}, // 18
    {"Version muss größer als 1 sein (Nachkommastellen werden nicht berücksichtigt)",
     "Version has to be greater than 1 (decimals behind the point are not considered)"},                 // 19
    {"Jede Surface darf nur ein AEnter enthalten", "There is only one AEnter allowed for each surface"}, // 20
    {"Das AEnter muss am Anfang der Surface stehen", "AEnter has to be at the begin of the surface"},    // 21
    {"Keine Sprache für das Target gewählt (Ctr, LC)", "No language for target selected (Ctr, LC)"},     // 22
    {"Keine Sprache für den Source Code gewählt", "No language selected for Source Code"},               // 23
    {"Unbekannte Sprache für den Source Code gewählt", "Unknown language selected for Source Code"},     // 24
    {"Statusmaschine hat keinen Namen", "Missing state machine name"},                                   // 25
    {"Status hat keinen Namen", "Missing state name"},                                                   // 26
    {"Transition hat keine Condition", "Missing condition in transition"},                               // 27
    {"Transition hat keinen Ziel-Status", "Missing destination state in transition"},                    // 28
    {"Fehlende Anzahl der Digits beim ENUM", "Missing digits in ENUM"},                                  // 29
    {"Das Element %s muss vom Typ ENUM sein", "Element %s has to be of type ENUM"},                      // 30
    {"ENum hat keinen Wertebereich", "Missing range in ENUM"},                                           // 31
    {"ENum hat keinen Alarmbereich", "Missing alarm range in ENUM"},                                     // 32
    {"ENum hat keinen Grafikbereich", "Missing grafic range in ENUM"},                                   // 33
    {"EStr hat keine Textlänge", "Missing text length in EStr"},                                         // 34
    {"Typ fehlt", "Missing type"},                                                                       // 35
    {"Name fehlt", "Missing name"},                                                                      // 36
    {"Die Namen System und MSystem sind reserviert für das System-Modul. Der Modulname System darf nur ein Mal "
     "vorkommen.",
     "The names System and MSystem are reserved for the root-module. The modulID System is only allowed to be used 1 "
     "time."},                                                                              // 37
    {"Name enthält ungültige Zeichen", "Name contains invalid characters"},                 // 38
    {"Beschreibung fehlt", "Missing description"},                                          // 39
    {"Standardwert fehlt (SV=..)", "Missing default value (SV=..)"},                        // 40
    {"Kein globaler Source Code gefunden(%s)", "Missing global Source Code(%s)"},           // 41
    {"Kein Knotentyp gefunden", "Missing nodetype"},                                        // 42
    {"Kein Funktionsname gefunden", "Missing function name"},                               // 43
    {"Kein Rückgabetyp gefunden", "Missing return type"},                                   // 44
    {"Keine Argumente gefunden", "Missing arguments"},                                      // 45
    {"Kein Code gefunden", "Missing code"},                                                 // 46
    {"Bei den Argumenten fehlen die runden Klammern", "Missing parentheses for arguments"}, // 47
    {"Im Code fehlen die geschweiften Klammern", "Missing braces in Code"},                 // 48
    {"Im Code fehlen schliessende geschweifte Klammern", "Missing closing braces in code"}, // 49
    {"Im Code fehlen öffnende geschweifte Klammern", "Missing opening braces in code"},     // 50
    {"Im Code fehlen schliessende runde Klammern", "Missing closing parentheses in code"},  // 51
    {"Im Code fehlen öffnende runde Klammern", "Missing opening parentheses in code"},      // 52
    {"Kein Visualisierer gefunden", "Missing visualizer"},                                  // 53
    {"File %s nicht gefunden", "Missing file %s"},                                          // 54
    {"Fehlender Status in Statusmaschine", "Missing state in state machine"},               // 55
    {"Ungültiges Zeichen im Untermodulnamen: Unterstrich ('_')",
     "Invalid character in sub-module name: underscore ('_')"},              // 56
    {"Die Timerrate darf nicht 0 sein", "Timerrate is not allowed to be 0"}, // 57
    {"Es ist eine ungültige Taste angegeben", "Key is not valid"},           // 58
    {"Die Action hat keinen Namen", "Missing name in action"},               // 59
    {"Die Action ist leer", "Empty action"},                                 // 60
    {"Das Hintergrundbild fehlt", "Missing background picture"},             // 61
    {"Das Löschbild fehlt", "Missing deletion picture"},                     // 62
    {"Kein Statusbild vorhanden", "Missing state picture"},                  // 63
    {"Ein Statusbild fehlt", "Missing 1 state picture"},                     // 64
    {"Leeres Bild", "Empty picture"},                                        // 65
    {"Bedingung fehlt", "Missing condition"},                                // 66
    {"falsche Darstellungsart", "Invalid display type"},                     // 67
    {"Knotentyp fehlt", "Missing node type"},                                // 68
    {"ControllerID fehlt", "Missing controllerID"},                          // 69
    {"Verzeichnisname fehlt", "Missing directory name"},                     // 70
    {"Gleichung zu lang", "Equation too long"},                              // 71
    {"%s nicht als Elementnamen verwenden", "%s is a reserved elementID"},   // 72
    {"bitte Debug-IDs neu setzen", "please reset Debug-IDs"},                // 73
    {"Die Zählrichtung des Timers (UP/DOWN) ist nicht angegeben",
     "Missing count direction (UP/DOWN) of the timer"},                                                            // 74
    {"Richtung des Visualisierers fehlt (h/v)", "Missing visualizer direction (h/v)"},                             // 75
    {"Ungültiger Operator in der Bedingung (=,>,<,!,<=,>=,&)", "Invalid operator in condition (=,>,<,!,<=,>=,&)"}, // 76
    {"Unbekannter Selektionstext in der Bedingung", "Unknown selectionstring in condition"},                       // 77
    {"Punkt fehlt", "Missing dot"},                                                                                // 78
    {"Datenrichtung kann nicht bestimmt werden", "Can not determine data direction"},                              // 79
    {"Typen passen nicht zusammen", "Types are not matching"},                                                     // 80
    {"Zielstatus %s unbekannt", "Unknown destination state %s"},                                                   // 81
    {"Intertask Rate muss im Bereich von 10 bis 1000 ms liegen",
     "Intertask Rate has to be in range between 10 and 1000 ms"}, // 82
    {"Die Anzahl der Selektionseinträge ist auf 60 begrenzt",
     "The number of selection entries is limited to 60 entries"},                                     // 83
    {"Element %s ist nicht verbunden", "Element %s is not connected"},                                // 84
    {"Im Formatstring befinden sich unerlaubte Zeichen", "Formatstring contains illegal characters"}, // 85
    {"Unbekanntes Kürzel %s im Formatstring", "Unknown token %s in formatstring"},                    // 86
    {"Transition geht auf Statusmaschine zurück", "Transition goes back to the statemachine"},        // 87
    {"Unbekanntes Sprachkürzel: %s", "Unknown language token %s"},                                    // 88
    {"Ein Element von Assign IN darf im eigenen Modul nicht editiert werden",
     "Element with assign IN is not allowed to be edited in its own module"}, // 89
    {"Ein Menu und ein Folder dürfen nicht in der selben Surface sein",
     "Menu and folder in the same surface is not allowed"},                                                    // 90
    {"Initial-/History-Status in der Statusmaschine fehlt", "Missing initial/history state in state machine"}, // 91
    {"Zeichen %s ist ungültig", "Character %s is invalid"},                                                    // 92
    {"Argument von %s muss in Klammern stehen", "Argument of %s must be in brackets"},                         // 93
    {"Statusmaschine hat keinen Abarbeitungstyp", "Missing processing type in state machine definition"},      // 94
    {"Es fehlt 1 oder mehrere ENDIF", "Missing ENDIF"},                                                        // 95
    {"Es fehlt 1 oder mehrere IF", "Missing IF"},                                                              // 96
    {"Fehler in der IF-ENDIF Verschachtelung", "Error in IF-ENDIF hierarchy"},                                 // 97
    {"Die angegebene Surface(%s) gibt es nicht", "Surface(%s) not existing"},                                  // 98
    {"Das Bitmap ist zu groß (max. %s)", "Bitmap too large (max. %s)"},                                        // 99
    {"Unbekanntes Element für minrange", "Unknown element for minrange"},                                      // 100
    {"Unbekanntes Element für maxrange", "Unknown element for maxrange"},                                      // 101
    {"Das Device %s kommt mehrfach vor", "Multiple device %s"},                                                // 102
    {"Pict %s ist mehrfach vorhanden", "Multiple pict %s"},                                                    // 103
    {"Funktion %s muss PUBLIC sein", "Function %s must be PUBLIC"},                                            // 104
    {"Define %s ist mehrfach vorhanden", "Multiple define %s"},                                                // 105
    {"Systemdef-settings darf es nur einmal geben", "Multiple definition of systemdef settings"},              // 106
    {"Unzulässige Rückreferenzierung: Modul ist aus unterschiedlichen Modulen instanziiert",
     "Illegal backward reference: module is instantiated out of different modules"}, // 107
    {"Emb_hmi erforderlich", "Emb_hmi neccessary"},                                  // 108
    {"Kein Zeilenumbruch in der Beschreibung", "No line break in description"},      // 109
    {"Auf ein Element mit diesem Assign kann keine Put Aktion angewendet werden",
     "Cannot apply a put-action to an element with this assign"},         // 110
    {"%s fehlt in der textdef-section", "Missing %s in textdef section"}, // 111
    {"Die Option DIAG_ON fehlt in Systemdef/Settings/Systemcode",
     "Missing option DIAG_ON in Systemdef/Settings/Systemcode"}, // 112
    {"Die Option KALI_ON fehlt in Systemdef/Settings/Systemcode",
     "Missing option KALI_ON in Systemdef/Settings/Systemcode"},                                   // 113
    {"SY muß ein Vielfaches von CY sein", "SY has to be a multiple of CY"},                        // 114
    {"$~ ist bei diesem Assign nicht zulässig", "$~ is illegal for this assign"},                  // 115
    {"Die Parameterupdate Zeit muß positiv sein", "The parameter update time has to be positive"}, // 116
    {"Größe des Instanz-Arrays fehlt", "Missing size of instance array"},                          // 117
    {"%s ist kein Array", "%s is not an array"},                                                   // 118
    {"Der Aufruf %s des copy-batches wurde nicht ordnungsgemäß beendet",
     "Copy-batch call %s hasn't finished correctly"},                                          // 119
    {"Device hat keine Selektion %s", "Missing selection %s in type"},                         // 120
    {"Unzulässiger Old-Index %s: verwenden Sie 1 oder 2", "Illegal old-index %s: use 1 or 2"}, // 121
    {"%s muss als binärer Operator verwendet werden", "%s must be used as binary operator"},   // 122
    {"Nur Infix-Operatoren erlaubt", "Only infix operators allowed"},                          // 123
    {"Ein Teil der Bedingung fehlt", "Missing a part of condition"},                           // 124
    {"Selektionstext darf maximal 128 Zeichen haben",
     "The text of the selection has to be shorter than 128 characters"},                             // 125
    {"TG muß positiv sein", "TG must be positive"},                                                  // 126
    {"CG muß positiv sein", "CG must be positive"},                                                  // 127
    {"BG muß positiv sein", "BG must be positive"},                                                  // 128
    {"%s in ComType nicht erlaubt", "Illegal char %s in comtype"},                                   // 129
    {"AR muß >= 10 ms sein", "AR must be >= 10 ms"},                                                 // 130
    {"SR muß >= 10 ms sein", "SR must be >= 10 ms"},                                                 // 131
    {"ET muß >= 10 ms sein", "ET must be >= 10 ms"},                                                 // 132
    {"Standardwert fehlerhaft ", "Default value incorrect "},                                        // 133
    {"Surface %s ist mehrfach vorhanden", "Multiple surfaces with the same surface number: %s"},     // 134
    {"Unterstützung für Float ist nicht aktiviert (FP)", "Support for float is not activated (FP)"}, // 135
    {"Das LineRotbild fehlt", "Missing LineRot picture"},                                            // 136
    {"Ein größerer Wert als 10 000 für MR= kann zu Problemen führen",
     "A bigger value than 10 000 for MR= can cause problems"},                                         // 137
    {"Pointer-Größe muss zwischen 1 und 4 Byte sein", "Pointer size has to be between 1 and 4 bytes"}, // 138
    {"Offset-Überlauf bei der Erzeugung der Texte für die Dokumentation. Vergrößern Sie BA oder OPS",
     "Offset overflow at generation of texts for documentation. Try enlarging BA or OPS"}, // 139
    {"Offset-Überlauf bei der Erzeugung der Texte für das Target. Vergrößern Sie BA oder OPS",
     "Offset overflow at generation of texts for target. Try enlarging BA or OPS"}, // 140
    {"Alignment zu groß; verkleinern Sie BA", "Alignment too big; reduce BA"},      // 141
    {"Die Positionierung über -s wird in Surface_VIS nicht unterstützt",
     "Positioning using -s isn't supported in Surface_VIS"}, // 142
    {"History-States können nur innerhalb eines Unitstates genutzt werden",
     "History states may only be used within unitstates"}, // 143
    {"Action Copy in Surface_CTR zur Zeit nicht unterstützt",
     "Action Copy currently not supported in Surface_CTR"}, // 144
    {"Mehr als eine Transition mit Guard 'else' nicht erlaubt",
     "More than one transition with a guard of 'else' not allowed"}, // 145
    {"AssignType RTC nur für Zeit- und Datumswerte erlaubt",
     "AssignType RTC only allowed for time and date values"},                                                  // 146
    {"Nur ein Datumselement mit AssignType RTC erlaubt", "Only one date element with AssignType RTC allowed"}, // 147
    {"Nur ein Zeitelement mit AssignType RTC erlaubt", "Only one time element with AssignType RTC allowed"},   // 148
    {"Es gibt bereits eine andere Komponente mit dem Namen %s im Activity-Chart",
     "There is already another component with the name %s in the acitvity chart"},       // 149
    {"Activity-Chart hat keinen Startpunkt", "Missing initial state in activity chart"}, // 150
    {"Es gibt bereits einen Startpunkt im Activity-Chart",
     "There is already an initial state in the activity chart"},                                         // 151
    {"Funktions-Name %s existiert als Element-Name", "Function name %s already exists as element name"}, // 152
    {"Die Funktion %s darf den Modulnamen nicht als Argument verwenden",
     "It isn't allowed for function %s to use the module name as argument"},                                   // 153
    {"Negativer Wert für Größe Visualisierer nicht zulässig", "Negative value for size visualizer not valid"}, // 154
    {"Assign-Typ KEY ist für ActionCond nicht erlaubt; verwenden Sie AKEY",
     "Assign type KEY not allowed for ActionCond; use AKEY instead"}, // 155
    {"Assign-Typ KEY ist in bedingten Surfaces nicht erlaubt",
     "Assign type KEY not allowed in conditional surfaces"},             // 156
    {"Modul %s erbt von sich selbst", "Module %s inherits from itself"}, // 157
    {"Element %s: float und double sind für AI, AO, DI, DO, CNT & TI nicht erlaubt",
     "Element %s: float and double not allowed for AI, AO, DI, DO, CNT & TI"}, // 158
    {"Unterschiedlicher Comtype Ex innerhalb des Arrays für Element %s",
     "Different Comtype Ex within array for element %s"}, // 159
    {"Falsche Datenrichtung", "Wrong data direction"},    // 160
    {"Nur numerische Werte als Oberflächennummer erlaubt in SURFACE_CTR",
     "Only numerical surface numbers allowed for SURFACE_CTR"}, // 161
    {"Nur Assign Type IN oder OUT in virutellen Modulen erlaubt",
     "Only assign type IN or OUT allowed for virtual modules"},                                               // 162
    {"Nur ein PROC-Objekt in virtuellen Modulen erlaubt", "Only one PROC object allowed in virtual modules"}, // 163
    {"Keine Statemachines in virtuellen Modulen erlaubt", "No statemachines allowed in virtual modules"},     // 164
    {"Keine Activitycharts in virtuellen Modulen erlaubt", "No activity charts allowed in virtual modules"},  // 165
    {"Nur Signal Icons als Oberflächen in virtuellen Modulen erlaubt",
     "Only signal icons for surfaces allowed in virtual modules"},                                 // 166
    {"Submodule nicht erlaubt in virutellen Modulen", "No submodules allowed in virtual modules"}, // 167
    {"Kein EMB_HMI erlaubt in virtuellen Modulen", "No EMB_HMI allowed in virtual modules"},       // 168
    {"Führendes oder schließende(s) Leerzeichen im Surfacenamen: \"%s\"",
     "Leading or trailing space(s) in surface name: \"%s\""}, // 169
    {"Nur Abarbeitungstyp SIGNAL in virtuellen Modulen erlaubt",
     "Only processing type SIGNAL allowed in virtual modules"},                                               // 170
    {"Funktion %s muss PUBLIC / LOCAL / SIGNAL sein", "Function %s must be PUBLIC / LOCAL / SIGNAL"},         // 171
    {"Arrays vom Typ EStr werden zur Zeit nicht unterstützt", "Arrays of type EStr currently not supported"}, // 172
    {"Überlauf des logischen Kalibrierwerts. Bitte beachten Sie die Nachkommastellen.",
     "Overflow of logical calibration value. Please consider decimal places."},                       // 173
    {"Das Element %s muss vom Typ EBIN sein", "Element %s has to be of type EBIN"},                   // 174
    {"Das Element %s muss vom Typ EBIN oder ENUM sein", "Element %s has to be of type EBIN or ENUM"}, // 175
    {"Bitte geben Sie einen Index für das Array %s an", "Please specify an index for the array %s"},  // 176
    {"Im Code fehlen schliessende eckige Klammern", "Missing closing square brackets in code"},       // 177
    {"Zugriff auf Element %s in virtuellem Modul nicht möglich",
     "Access of element %s in virtual module not possible"}, // 178
    {"Elementzugriffe über *, >, # und @ sind nicht kombinierbar",
     "Element access using *, >, # and @ can not be combined"}, // 179
    {"Unbestimmtes Modul %s muss von Untermodul-Art 'Untermodul' sein",
     "Indistinct module %s has to be of submodule type 'submodule'"},                                  // 180
    {"Zugriff auf unbestimmtes Modul %s nicht möglich", "Access to indistinct module %s not allowed"}, // 181
    {"Die Modul-ID %s wird von bestimmten und unbestimmten Modulen verwendet",
     "Module ID %s is used by distinct and indistinct modules"},                                             // 182
    {"Elementarray nicht erlaubt für diesen Assign-Type", "Element array not allowed for this assign type"}, // 183
    {"Das Element %s kann nicht beschrieben werden", "The element %s is read only"},                         // 184
    {"Das Element %s ist weder ein RTOS-Element noch ein Event-Element (Assign type)",
     "The element %s is not a RTOS elemnt or an event element (assign type)"}, // 185
    {"Das Element %s muss mit einer RTOS-Funktion benutzt werden",
     "The element %s has to be called with a RTOS-function"}, // 186
    {"Das Element %s muss mit einer EVENT-Funktion benutzt werden",
     "The element %s has to be called with an EVENT-function"},                                             // 187
    {"Das Element %s muss ein mehrfachselektives EBIN sein", "Element %s has to be a multiselective EBIN"}, // 188
    {"Das Element %s kann nur aus einem externen Modul beschrieben werden",
     "The element %s can only be accessed from another module"}, // 189
    {"Das Element %s kann nicht aus einem externen Modul beschrieben werden",
     "The element %s can not be accessed from another module"},                                              // 190
    {"Das Element %s muss ein Kommunikations-Element sein", "Element %s has to be a communication element"}, // 191
    {"Der Index ist zu groß für das Modularray %s", "The index is too big for module array %s"},             // 192
    {"%s ist kein CANOpen-SDO-Element (benutzen Sie $@ nur mit SDO-Elementen)",
     "%s is no CANOpen-SDO-Elem (use $@ only with SDO-Elems)"}, // 193
    {"CANOpen nur mit FLAG-, PROC-, PAR und SYS-Elementen möglich",
     "CANOpen only allowed for FLAG, PROC, PAR and SYS elements"}, // 194
    {"Zugriff über ein Array-Index nicht erlaubt im Zusammenhang mit Spezialzugriffen $*, $# und $>",
     "Access using an array index not allowed in connection with special accesses $*, $# and $>"}, // 195
    {"Zugriff mit $*, $# und $> auf CONST-Elemente nicht erlaubt",
     "Access using $*, $# and $> not allowed for CONST-elements"}, // 196
    {"Spezialzugriffe ($*, $#, $>, $@) nicht erlaubt im Zusammenspiel mit Statemachine-Spezialzugriff $^",
     "Special accesses ($*, $#, $>, $@) not allowed in conjunction with Statemachine special access $^"}, // 197
    {"Status %s nicht gefunden", "State %s not found"},                                                   // 198
    {"Aufruf der Funktion %s im Unterknoten nicht möglich", "Call of method %s in subnode not possible"}, // 199
    {"Zugriff mit $#, $> und $@ auf Funktionen nicht erlaubt",
     "Access using $#, $> and $@ not allowed for functions"}, // 200
    {"Fehlende Argumente für Funktionsaufruf der Funktion %s",
     "Missing arguments for function call of function %s"},                                   // 201
    {"Fehlerhafte Zuweisung auf String-Element %s", "Wrong assignment of string element %s"}, // 202
    {"Ein genereller Fehler ist beim Parsen der Elementreferenzierung aufgetreten",
     "A general error occured during element parsing"}, // 203
    {"Kein numerischer Wert für Element %s zugeordnetes §-Zeichen erkannt",
     "No numerical value for element %s associated §-token detected"}, // 204
    {"Die Zeichenfolge %s ist für interne Zwecke reserviert",
     "The character sequence %s is reserved for internal purposes"}, // 205
    {"Ansprechen von IO-Element %s ist in Pointer/unbestimmten Modulen nicht erlaubt",
     "Referencing to IO-element %s now allowed within pointer/indistinct module"}, // 206
    {"Modul %s liegt in einem Modul-Pointer/unbestimmten Modul",
     "Module %s is in a module pointer/indistinct module"}, // 207
    {"Element %s: RTOS-Assign-Typen (SEMA/MAILBOX/EVENT) nicth unterstütz",
     "Element %s: RTOS assign types (SEMA/MAILBOX/EVENT) not supported"}, // 208
    {"Formatstring: %s unterschiedliche Datentypen: Datenverlust möglich",
     "Formatstring: %s different data types: data loss possible"}, // 209
    {"Formatstring %s muss sich auf ein bestimmtes Element beziehen",
     "Formatstring %s has to refer to a specific element"}, // 210
    {"%s ist ein komprimiertes Bitmap. Nur unkomprimierte Bitmaps werden unterstützt.",
     "%s is a compressed bitmap. Only uncompressed bitmaps are supported."}, // 211
    {"Interner Fehler: Funktionsname leer. Bitte kontaktieren Sie den Vorlane-Support",
     "Internal error: Function name empty. Please contact the Vorlane-support"},           // 212
    {"Auf Surface_CTR sind nur CBITMAPs erlaubt", "Only CBITMAPs allowed on Surface_CTR"}, // 213
    {"Auf Surface_VIS sind nur WBITMAPs erlaubt", "Only WBITMAPs allowed on Surface_VIS"}, // 214
    {"Element/Funktion %s nicht gefunden", "Element/Function %s not found"},               // 215
    {"Referenzierung eines Modul-Arrays ist in einer Mehrfachinstanz nicht unterstützt.",
     "Referencing of a module array isn't supported in a multiple instance."}, // 216
    {"Der Abarbeitungstyp einer Funktion kann nicht überschrieben werden.",
     "The processing type of a function can't be overridden."}, // 217
    {"Die Argumente einer Funktion können nicht überschrieben werden.",
     "The arguments of a function can't be overridden."}, // 218
    {"Der Rückgabetyp einer Funktion kann nicht überschrieben werden.",
     "The return type of a function can't be overridden."}, // 219
    {"Da die Funktion %s die geerbte Funktion überschreibt, muss ein Funktions-Pointer generiert werden.",
     "Because function %s is overwritting the inherited function, a function pointer has to be generated."}, // 220
    {"Größe des Visualisierers darf nicht in beiden Dimensionen 0 sein.",
     "Size of visualizer may not be 0 for both dimensions."},                                              // 221
    {"Schriftart auf Surface_VIS nicht unterstützt.", "Font not supported on Surface_VIS."},               // 222
    {"Das Energie-Profil %s ist mehrfach definiert.", "The energy profile %s is defined multiple times."}, // 223
    {"Das Energie-Profil %s wurde nicht gefunden.", "Could not find the energy profile %s."},              // 224
    {"Unbekannte Variable im Verhalten des Energie-Profils: %s",
     "Unknown variable in behavior of energy profile: %s"},                  // 225
    {"Ungültiger Index für Argument %s.", "Invalid index for argument %s."}, // 226
    {"Parameter %s wurde nicht an das Energie-Profil übergeben.",
     "Parameter %s wasn't passed to energy profile."},                                                   // 227
    {"Die Energie-Gruppe %s ist mehrfach definiert.", "The energy group %s is defined multiple times."}, // 228
    {"Die Energie-Gruppe %s wurde nicht gefunden.", "Can't find energy group %s."},                      // 229
    {"Falscher Parameter %s in Konvertierungsgleichung.", "Wrong parameter %s in conversion equation"},  // 230
    {"Typedef %s ist kein numerischer Typedef (ENUM).", "Typedef %s is no numerical typedef (ENUM)."},   // 231
}};

// The converted table, made of owned strings and of views into them. The views point at the
// strings held by this same object, so a member-wise copy would be wrong to use on its own: its
// rows would still refer to the texts of the source object and dangle once that is gone. The
// single instance is a const static that is built in place and handed out by reference, which
// avoids the question. A text changed after construction would also invalidate its view, so
// nothing may modify the strings later.
struct ConvertedRows {
    // Owns the Windows-1252 bytes, two entries per message: German at the even index 2 * i,
    // English at the odd index 2 * i + 1. Message 1 thus has "Modul %s wurde nicht gefunden" in
    // entry 2 and "Module %s not found" in entry 3, and the last message, 231, uses entries 462
    // and 463. Flattening the pairs this way works only as long as each row adds exactly two
    // strings.
    std::vector<std::string> texts;
    // What callers get to see, one element per message, indexed directly by message number. An
    // element holds only pointers and lengths, no characters, so it is valid exactly as long as
    // the strings in texts stay where they are. Each view spans a whole std::string, which means
    // that size() is the byte count in Windows-1252 and not the UTF-8 length of the literal.
    std::vector<ErrorText> rows;

    // Works in two passes: first convert and store every string, then take views of them. The
    // order matters because a growing vector moves its strings, and a short string such as "Typ
    // fehlt" may keep its characters inside the std::string object itself, so that its address
    // changes with the move. Taking views only after the last push_back rules this out. If a
    // conversion or an allocation throws, the members built so far are released and no half-filled
    // table remains.
    ConvertedRows() {
        // Room for 232 * 2 = 464 strings, so the first loop never reallocates. With the present
        // two passes this only saves work, since no view exists yet while the vector is being
        // filled. Should the loops ever be merged, correctness would depend on this reservation
        // being large enough, because views taken early would then have to survive later
        // push_backs.
        texts.reserve(errorTextCount * 2);
        // Runs in table order, which is what carries the message number over: nothing else records
        // it, and the numbers in the comments beside the rows are for the reader only. Skipping or
        // filtering a row here would shift the later messages and leave fewer strings than the
        // second loop reads.
        for (const Utf8Row& row : utf8Rows) {
            // German goes first and therefore lands on an even index, matching the 2 * i used
            // below. Characters outside ASCII shrink in this step: "ü" is the two bytes C3 BC in
            // UTF-8 and the single byte FC in Windows-1252. Row 38 goes from 32 bytes to 30 this
            // way. ASCII has the same codes in both encodings, so "%s" and "%d" keep their bytes.
            texts.push_back(platform::utf8ToWindows1252(row.german));
            // The English text follows at the next, odd index. It is converted as well, although
            // the English rows are largely ASCII, because row 204 contains "§", which is C2 A7 in
            // UTF-8 and A7 in Windows-1252. A new English text may therefore use non-ASCII
            // characters too, provided that Windows-1252 has them.
            texts.push_back(platform::utf8ToWindows1252(row.english));
        }
        // Starts only when texts has its final size, so the addresses taken here stay good. The
        // bound is the declared count and not texts.size(); the two agree because utf8Rows has
        // exactly errorTextCount elements and each added two strings. The highest index read is 2
        // * 231 + 1 = 463, the last of 464. The subscripts are unchecked, so a change to the first
        // loop has to keep that balance.
        for (std::size_t i = 0; i < errorTextCount; ++i) {
            // Each std::string converts implicitly to a std::string_view, so no characters are
            // copied. Unlike texts, rows is not reserved and may reallocate as it grows; this is
            // harmless, because moving an ErrorText just copies its pointers and lengths while the
            // strings they refer to stay put. The reference that errorText returns is taken later,
            // when rows no longer grows.
            rows.push_back({texts[2 * i], texts[2 * i + 1]});
        }
    }
};

} // namespace

// Looks a message up by its position in the table, so errorText(38) yields "Name enthält ungültige
// Zeichen" and "Name contains invalid characters". The first call pays for converting all 464
// strings, whichever number it asks for. The returned reference and the views inside it stay valid
// until static objects are destroyed at program end, so callers may keep them without copying but
// should not use them from destructors that run after that.
const ErrorText& errorText(std::size_t number) {
    // Built when control first passes here. The language guarantees that concurrent first callers
    // wait for one construction, so no lock is needed, and after that the object is only read. If
    // the constructor throws, the static counts as not initialized and the next call tries again
    // from the start. Its source, utf8Rows, is constexpr and so is filled before any dynamic
    // initialization, even if a call comes from the initializer of another static object.
    static const ConvertedRows converted;
    // The checked at() turns a number of 232 or more into std::out_of_range instead of a read past
    // the end. A negative int passed by a caller becomes a huge std::size_t and ends in the same
    // exception. The check comes after the conversion, so even a bad number on the very first call
    // builds the table.
    return converted.rows.at(number);
}
