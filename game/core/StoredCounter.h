// The stored counters (gold, hearts, levels): arithmetic that saturates at the int range, and
// read-modify-writes that read inside the transaction that writes.
#pragma once

/// Every counter lives in the store as integer text. A change reads and writes inside one write
/// group, whose immediate transaction holds the store from before the read to after the write, so
/// nothing can change the value in between; a caller that changes several counters together
/// (a purchase) opens its own group first, and these nest inside it.
class StoredCounter {
public:
    /// a + b, held at INT_MAX or INT_MIN instead of wrapping.
    static int saturatingAdd(int a, int b);
    /// The stored text of a counter read as an int (its leading digits, clamped; missing reads 0).
    static int read(const char* key);
    /// Adds amount (saturating) to a counter and stores it; returns the new value.
    static int add(const char* key, int amount);
    /// Takes price from a counter that holds at least that much and stores the rest; false, with
    /// nothing written, when it holds less.
    static bool spend(const char* key, int price);
};
