#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessor {

// The local file paths named by a drop's "text/uri-list", in order, as the exact bytes of the
// names: a name that is not valid UTF-8 keeps its bytes, so the file added is the file dropped.
//
// - Lines end with CR LF or with a lone LF; the last may have no end, or a CR alone. A CR
//   elsewhere is part of its line, and nothing is trimmed. Empty lines and lines that begin with
//   "#" (comments) are ignored.
// - Only "file:" URIs (scheme in any case) name local files, in three forms: "file:///path",
//   "file://localhost/path" (the host empty or "localhost" in any case) and "file:/path". Any
//   other host, a port, a relative or empty path and every other scheme are skipped.
// - The path ends at the first "?" or "#" written as itself: what follows is a query or a
//   fragment, never part of a file's name. Written escaped ("%3F", "%23") they are part of it.
// - "%" and two hex digits (either case) give that byte ("%FF" is 0xFF, "%2F" is "/"); a "%"
//   not followed by two hex digits is kept as it is, as is every other byte.
// - A path that decodes to a zero byte is skipped: no name can hold one, and cut there it would
//   name another file.
std::vector<std::string> LocalPathsFromUriList(std::string_view uriList);

}  // namespace tessor
