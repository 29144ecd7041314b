/* How the bytes of a value that a line of struct.lst places are to be read: the one rule that the
 * value interface, the recorder, the parameter files, the CSV export, play-back and the compiled
 * program's test harness share. The header is C, so that a C program that reads struct.lst can
 * include it.
 *
 * A line's type word alone does not tell: "FLOAT 4" is the line of a float and of a signed 32-bit
 * integer alike, and the list keeps that text for its other readers. What the element holds is
 * decided by the forced type of its model (FTYPE): only a forced float (6) holds a float's bytes,
 * only a forced double (7) of eight bytes a double's; any other FLOAT or DOUBLE line holds the
 * controller's integer of the line's size, which the line's scale (",0.1") turns into the value. */

#ifndef VORLANE_STRUCTVALUEFORM_H
#define VORLANE_STRUCTVALUEFORM_H

#ifdef __cplusplus
extern "C" {
#endif

/* The type words of struct.lst by their index. */
enum StructType {
    structByte = 0,
    structFloat = 1,
    structString = 2,
    structDate = 3,
    structTime = 4,
    structShort = 5,
    structLong = 6,
    structDouble = 7,
    structChar = 8,
    structUShort = 9,
    structULong = 10
};

/* The kinds of struct.lst by their index that decide how the controller keeps an unforced FLOAT:
 * these as its 32-bit integer, every other kind as its 16-bit one. */
enum StructKind {
    structKindPar = 4,
    structKindCnt = 10,
    structKindFlag = 17,
    structKindTi = 18,
    structKindProcess = 19,
    structKindSystem = 21
};

/* The forced types of the model that make a number a float or a double. */
enum { forcedTypeFloat = 6, forcedTypeDouble = 7 };

enum StructValueForm {
    valueFormNone = 0, /* no number: an unknown type or a size that none of its numbers has */
    valueFormUnsigned, /* an unsigned integer of the line's size */
    valueFormSigned,   /* a signed integer of the line's size */
    valueFormFloat,    /* the four bytes of a float */
    valueFormDouble,   /* the eight bytes of a double */
    valueFormText      /* the bytes of a text */
};

/* The form of a line's value by its type index, its size in bytes and its element's forced type
 * (-1 or 0 where the model forces none). */
static inline enum StructValueForm valueFormOf(int type, int size, int forcedType) {
    const int integerSize = size == 1 || size == 2 || size == 4;
    switch (type) {
    case structString:
        return size > 0 ? valueFormText : valueFormNone;
    case structByte:
    case structUShort:
    case structULong:
        return integerSize ? valueFormUnsigned : valueFormNone;
    case structChar:
    case structShort:
    case structLong:
    case structDate:
    case structTime:
        return integerSize ? valueFormSigned : valueFormNone;
    case structFloat:
    case structDouble:
        if (forcedType == forcedTypeFloat && size == 4) {
            return valueFormFloat;
        }
        if ((forcedType == forcedTypeDouble || type == structDouble) && size == 8) {
            return valueFormDouble;
        }
        return integerSize ? valueFormSigned : valueFormNone;
    default:
        return valueFormNone;
    }
}

#ifdef __cplusplus
}
#endif

#endif
