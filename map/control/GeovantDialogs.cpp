// The map's note and text dialogs and its link to a property frame.
#include "map/control/Geovant.h"

#include "map/dialogs/ZybTextForm.h"
#include "map/dialogs/ZybZametForm.h"
#include "map/property/GeovantProperty.h"

// The note form is made on the first call and the same one is returned afterwards.
TZybZametForm& TGeovant::ZametForm()
{
    if (!FZametForm)
        FZametForm = new TZybZametForm(this);
    return *FZametForm;
}

TZybTextForm& TGeovant::TextForm()
{
    if (!FTextForm)
        FTextForm = new TZybTextForm(this);
    return *FTextForm;
}

TGeovantProperty* TGeovant::GeovantProperty() const
{
    return FGeovantProperty;
}

// Unchanged links return at once; otherwise the field takes the new frame before the old one is
// unlinked, and the old one is unlinked only while it still names this map as its own.
void TGeovant::SetGeovantProperty(TGeovantProperty* value)
{
    if (FGeovantProperty == value)
        return;
    TGeovantProperty* old = FGeovantProperty;
    FGeovantProperty = value;
    if (old && old->Map() == this)
        old->Unlink();
    if (value)
        value->SetMap(this);
}
