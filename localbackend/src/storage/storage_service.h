#pragma once

#include "core/service.h"

#include <memory>

namespace hl::localbackend {

class ObjectFiles;
class ObjectReader;
class ObjectRemover;
class ObjectWriter;

// /storage/v1: object uploads, downloads (public and authenticated), listings and removals. Rows in
// storage.objects are written as the caller so the bucket policies decide; bytes live under
// <data-dir>/objects/, named by object id (ObjectFiles).
class StorageService : public Service
{
public:
    StorageService();
    ~StorageService() override;

    void start(Backend &backend) override;

private:
    std::unique_ptr<ObjectFiles> m_files;
    std::unique_ptr<ObjectWriter> m_writer;
    std::unique_ptr<ObjectReader> m_reader;
    std::unique_ptr<ObjectRemover> m_remover;
};

} // namespace hl::localbackend
