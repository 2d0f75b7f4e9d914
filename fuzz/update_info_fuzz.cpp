// What the update server and the configuration service answer: the program information, the
// device news and the list of descriptions, each read alone and all three evaluated together.
#include "update/UpdateInfo.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    UpdateInfo::parseDate(text);
    UpdateInfo::parseProgramInfo(text);
    bool found = false;
    UpdateInfo::parseDeviceInfo(text, 0, &found);
    UpdateInfo::parseDeviceInfo(text, 1, &found);
    UpdateInfo::parseModuleList(text);
    // One answer of each kind, cut from the input at its first two form feeds.
    const QStringList answers = text.split(u'\f');
    const auto answer = [&answers](int index) {
        return index < answers.size() ? answers[index] : QString();
    };
    const QDate built(2024, 1, 1);
    const UpdateInfo::WelcomeState first =
        UpdateInfo::evaluate(answer(0), answer(1), answer(2), 1, built,
                             QStringLiteral("/nonexistent"), {}, UpdateInfo::ServerState::Answered);
    UpdateInfo::evaluate(answer(0), answer(1), answer(2), 0, built, QStringLiteral("/nonexistent"),
                         first, UpdateInfo::ServerState::Unreachable);
    return 0;
}
