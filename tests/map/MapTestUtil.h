/*
 * Walks two map records field by field in a fixed order and returns as soon as one differs. Plain
 * fields, then owned blocks, then children are checked. For children, the name is prefixed by a
 * path such as "child1.child0.", so a mismatch deep in a group names its place.
 */
#pragma once
// Deep comparison of map records for the stream tests: the first difference as
// text, empty when the records hold the same.
#include "map/MapObject.h"

#include <QString>

#include <string>

inline std::string objectDiff(const TZYBMapObjectMem& a, const TZYBMapObjectMem& b, const std::string& where = "")
{
    auto d = [&](const char* field) { return where + field; };
// Each field is compared with == and its name is made into text, so every listed field type needs
// an operator==.
#define ZYB_CMP(f)                                                                                                      \
    if (!(a.f == b.f))                                                                                                  \
        return d(#f);
    ZYB_CMP(ID)
    ZYB_CMP(Reserve1)
    ZYB_CMP(Reserve2)
    ZYB_CMP(Frame)
    ZYB_CMP(CenterX)
    ZYB_CMP(CenterY)
    ZYB_CMP(Plane)
    ZYB_CMP(TypeCode)
    ZYB_CMP(Locked)
    ZYB_CMP(Kind)
    ZYB_CMP(Size)
    ZYB_CMP(Pen)
    ZYB_CMP(Brush)
    ZYB_CMP(HasAddress)
    ZYB_CMP(HasExtra)
    ZYB_CMP(Height)
    ZYB_CMP(Alpha)
#undef ZYB_CMP
    auto same = [](const auto& p, const auto& q) { return bool(p) == bool(q) && (!p || *p == *q); };
    // Blocks count as equal when both are null, or when both are set and their contents are equal;
    // the pointers themselves may differ.
    if (!same(a.Points, b.Points))
        return d("Points");
    if (!same(a.Text, b.Text))
        return d("Text");
    if (!same(a.Note, b.Note))
        return d("Note");
    if (!same(a.Raster, b.Raster))
        return d("Raster");
    if (!same(a.Address, b.Address))
        return d("Address");
    if (!same(a.Extra, b.Extra))
        return d("Extra");
    if (bool(a.Children) != bool(b.Children))
        return d("Children");
    if (a.Children) {
        // A size mismatch is reported before any child is compared, so the indexing below stays in
        // range for b.
        if (a.Children->size() != b.Children->size())
            return d("Children.size");
        for (size_t i = 0; i < a.Children->size(); ++i) {
            // Recurses with the path extended, for example "child0." and then "child0.child2.",
            // and returns the first nested difference found.
            const std::string c = objectDiff((*a.Children)[i], (*b.Children)[i], where + "child" + std::to_string(i) + ".");
            if (!c.empty())
                return c;
        }
    }
    return {};
}
