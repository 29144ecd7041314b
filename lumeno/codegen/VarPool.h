#pragma once

// The RAM of the embedded HMI's surface objects. Only one surface shows at a time, so the element
// fields, conditions and menus of every surface share one pool, G_VarPool, as large as the largest
// surface needs; slots asked for as unique lie behind that shared part and are never handed out
// twice. Objects with proportional fonts use a second pool of the same kind, G_PropVarPool. Beside
// the pools, generated code may ask for named help variables of a fixed C type (G_Long_0,
// G_Short_0 ...), which start with the target's no-value constant.

#include <array>
#include <cstdint>
#include <string>

class DataSegmenter;

class VarPool {
public:
    // Type codes: 1 long, 2 short, 3 char, 4 unsigned long, 5 unsigned short, 6 unsigned char,
    // 7 a long of the proportional-font pool; any other code takes 4 bytes of the shared pool.
    static constexpr int16_t proportionalType = 7;

    // Slots start on multiples of the target data alignment (below 1 counts as 1).
    explicit VarPool(int32_t alignment = 2) : alignment_(alignment < 1 ? 1 : alignment) {}

    void clear();
    // The position of a new slot of the type: "%d" within the current surface's part, or
    // "QL_UNIQUEPOOL + %d" ("QL_UNIQUEPROPPOOL + %d" for type 7) in the unique part.
    std::string allocate(int16_t type, bool unique);
    // Reserves, without alignment, the bytes that the objects of a surface shown inside another
    // need and answers where they start ("%d").
    std::string allocateObject(int32_t bytes, bool proportional);
    // Ends the current surface: its part counts towards the pool's size, the next surface starts
    // at 0, and the four pool defines get the sizes so far (new ones go into the option header).
    void closeSurface();
    // Gives the four pool defines the sizes so far. The final step calls it when no surface was
    // closed: the pools' definitions name the lengths whether or not a surface used them.
    void publishDefines() const;

    int32_t surfaceOffset(bool proportional) const { return surface_[index(proportional)]; }
    int32_t uniqueOffset(bool proportional) const { return unique_[index(proportional)]; }
    int32_t maximum(bool proportional) const { return maximum_[index(proportional)]; }

    // The pools' extern lines of source.h.
    static std::string writeExterns();
    // The pools' definitions; with a segmenter each array lies in a data section of its own.
    static std::string writeDefinitions(DataSegmenter* segmenter);

private:
    static std::size_t index(bool proportional) { return proportional ? 1 : 0; }

    int32_t alignment_;
    std::array<int32_t, 2> surface_{};
    std::array<int32_t, 2> maximum_{};
    std::array<int32_t, 2> unique_{};
};

class TypedVarPool {
public:
    // The name of a new help variable of the type (1 to 7, as VarPool's; 7 is a long that exists
    // only with proportional fonts); empty, and nothing counted, for another code.
    std::string allocate(int16_t type);
    // The new variable's address with its pointer cast, "(unsigned long QL_MRAM *)&G_ULong_0";
    // empty for a code other than 1 to 7.
    std::string addressOf(int16_t type);
    // How many variables of the type were handed out.
    int32_t count(int16_t type) const;

    // The variables' extern lines of source.h.
    std::string writeExterns() const;
    // The variables' definitions with their no-value constants; with a segmenter a new data
    // section starts wherever the next variable would overfill one.
    std::string writeDefinitions(DataSegmenter* segmenter) const;

private:
    std::array<int32_t, 8> counts_{};
};
