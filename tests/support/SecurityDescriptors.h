// Self-relative security descriptors built byte by byte, for the tests of the "ACL"
// blocks: the writer's and reader's layout check, and descriptors put on files under Wine.
#pragma once

#include <stdint.h>

#include <optional>
#include <vector>

#include "Bytes.h"

namespace testsd {

using vokpack::Bytes;

// S-1-<authority>-<subs...>
Bytes sid(uint8_t authority, const std::vector<uint32_t>& subs);
Bytes everyone();        // S-1-1-0
Bytes administrators();  // S-1-5-32-544
Bytes users();           // S-1-5-32-545

// An access-allowed entry (type 0) for the SID with the given access mask.
Bytes allowAce(uint32_t mask, const Bytes& sid);
// A system-audit entry (type 2) for successes and failures.
Bytes auditAce(uint32_t mask, const Bytes& sid);
// A list (revision 2) of the given entries.
Bytes acl(const std::vector<Bytes>& aces);

// Header, then owner, group, SACL and DACL in that order; absent parts have offset 0
// and, for the lists, no "present" bit.
Bytes descriptor(const std::optional<Bytes>& owner, const std::optional<Bytes>& group,
                 const std::optional<Bytes>& dacl, const std::optional<Bytes>& sacl = std::nullopt);

// Owner and group Administrators, a DACL granting Everyone read access.
Bytes sampleDescriptor();

}  // namespace testsd
