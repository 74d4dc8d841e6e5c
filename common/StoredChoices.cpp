#include "common/StoredChoices.h"

#include "common/MainPaths.h"
#include "common/TextNumbers.h"

namespace StoredChoices {
namespace {

QString asIs(const QString& text) { return text; }

} // namespace

const StoredChoice<qint32> Quality{SettingKeys::Slider1, [] { return QStringLiteral("100"); },
                                   [](const QString& text) { return TextNumbers::ToInt32(text); }};
const StoredChoice<bool> SaveToFolder{SettingKeys::Option1, [] { return QStringLiteral("1"); }, TextNumbers::ToBool};
const StoredChoice<bool> SaveBesideSource{SettingKeys::Option2, [] { return QStringLiteral("0"); }, TextNumbers::ToBool};
const StoredChoice<QString> OutputFolder{SettingKeys::Text1, Main::GetDefaultOutputFolder, asIs};

} // namespace StoredChoices
