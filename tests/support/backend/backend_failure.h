#pragma once

#include "backend/backend_exception.h"
#include "support/async_wait.h"

#include <QCoroTask>

#include <optional>
#include <utility>

namespace hl::test {

// Runs `task` to its end and hands back the backend error it failed with, or none when it succeeded.
template<typename T>
std::optional<backend::BackendException> failureOf(QCoro::Task<T> &&task)
{
    try {
        hl::test::waitFor(std::move(task));
    } catch (const backend::BackendException &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace hl::test
