// Any bytes as a .env file: the parser must never crash, and every key it keeps must be usable.
#include "base/config/env_parser.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const hl::EnvMap map = hl::parseEnv(text);
    for (const QString &key : map.keys()) {
        if (key.isEmpty() || key.contains(u'\n') || key.contains(u'=') || !map.value(key))
            std::abort();
    }
    return 0;
}
