#include "common/StoredChoices.h"

#include "common/MainPaths.h"
#include "common/TextNumbers.h"

#include <QThread>

namespace StoredChoices {
namespace {

QString asIs(const QString& text) { return text; }
QString numberText(qint32 value) { return QString::number(value); }

} // namespace

const StoredChoice<qint32> Quality{SettingKeys::Slider1, [] { return QStringLiteral("100"); },
                                   [](const QString& text) { return TextNumbers::ToInt32(text); }, numberText};
const StoredChoice<bool> SaveToFolder{SettingKeys::Option1, [] { return QStringLiteral("1"); }, TextNumbers::ToBool,
                                      TextNumbers::BoolText};
const StoredChoice<bool> SaveBesideSource{SettingKeys::Option2, [] { return QStringLiteral("0"); }, TextNumbers::ToBool,
                                          TextNumbers::BoolText};
const StoredChoice<QString> OutputFolder{SettingKeys::Text1, Main::GetDefaultOutputFolder, asIs,
                                         [](QString text) { return text; }};
// As many as `clipwend --convert` converts by default: one per processor core.
const StoredChoice<qint32> FilesAtOnce{SettingKeys::FilesAtOnce,
                                       [] { return QString::number(qMax(1, QThread::idealThreadCount())); },
                                       [](const QString& text) { return qBound(1, TextNumbers::ToInt32(text), 64); }, numberText};
const StoredChoice<bool> SkipConverted{SettingKeys::SkipConverted, [] { return QStringLiteral("0"); }, TextNumbers::ToBool,
                                       TextNumbers::BoolText};

} // namespace StoredChoices
