#pragma once
// The user's own data of every city, user.db, as a user who has worked with the
// program leaves it: comments on organisations, the five user rubrics with some
// organisations in them, a synchronisation date and map bookmarks.
#include "tests/support/sample/SampleUnit.h"

namespace sample {

class UserDbUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("user.db"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

} // namespace sample
