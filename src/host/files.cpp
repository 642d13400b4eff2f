#include "host/files.h"

#include <utility>

#include "bitmap/whole_file.h"
#include "host/status_words.h"

namespace dedovezir::host {

Result<Source> ReadSource(const PathChar* path, const SourceRules& rules) {
  BlockResult file = ReadWholeFile(path);
  if (file.status() == Status::SourceError) {
    return Failure{Status::SourceError, "cannot read " + SourceSubject(rules.name) +
                                            " (it must be a readable " +
                                            SourceFormatNames() + " file)"};
  }
  if (!file) return FailureOf(file.status());
  return OpenSource(file.Take(), rules);
}

std::optional<Failure> WriteOutput(const PathChar* path, std::span<const uint8_t> bytes,
                                   const std::string& name) {
  const std::string subject = name.empty() ? "the destination" : "the destination '" + name + "'";
  if (path == nullptr || path[0] == 0) return Failure{Status::DestError, "no destination given"};
  if (bytes.size() > UINT32_MAX) {
    return Failure{Status::CreateError, "cannot create " + subject + ": the output exceeds 4 GiB"};
  }
  const Status status = WriteWholeFile(path, static_cast<uint32_t>(bytes.size()), bytes.data());
  if (status != Status::Success) return Failure{status, "cannot create " + subject};
  return std::nullopt;
}

}  // namespace dedovezir::host
