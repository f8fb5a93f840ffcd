#pragma once

namespace quorvel {

// Why a candidate is pending.
enum class CandidateOrigin {
    runtimeDownload,    // found by the automatic scan: a new download or a recognised extracted folder
    manualExistingFile, // added by a manual run over the files already there
};

} // namespace quorvel
