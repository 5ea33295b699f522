#pragma once

// What the program and the register server (orvela-registerd) say to each other: HTTPS, one JSON
// object a request (POST) and one an answer. Every request but the login carries the session token
// in the header "Authorization: Bearer <token>". A refusal is an HTTP error status with the object
// {"error": "<text for the user, in Russian>", "code": "<one of the codes below>"}.
//
//   /login             {"user", "password", "workplace"} -> {"token", "expiresIn" (seconds)}
//   /OraProviderTmp    {"number", "kind": "appeal"|"mee"} -> {"number", "columns", "rows"}: the
//                      insured person by policy number, zero rows = not found
//   /OraProviderSel    {"table", "order", "descending", "after" | "offset", "limit"} -> {"columns",
//                      "key", "rows"}: a table of the server's list in the order of one of its columns
//                      (and its key), a packet of rows after the row whose order and key values are
//                      "after" ([order value, key value]), or from the row number "offset"
//   /OraProviderSel/count   {"table"} -> {"count"}
//   /OraProviderSel/locate  {"table", "order", "descending", "value"} -> {"row"}: the number of the
//                      row with this key value in that order, -1 when there is none
//   /OraProviderFSel   {"table", "column", "value", "offset", "limit"} -> {"columns", "key", "count",
//                      "rows"}: the rows whose column equals the value, in the order of the key
//
// "columns" is a list of {"name", "type"} with the types "integer", "number", "boolean", "date",
// "datetime" and "text"; dates travel as ISO text. A packet holds at most PacketRows rows.
namespace RegisterProtocol {

inline constexpr const char* LoginPath = "/login";
inline constexpr const char* PersonPath = "/OraProviderTmp";
inline constexpr const char* BrowsePath = "/OraProviderSel";
inline constexpr const char* CountPath = "/OraProviderSel/count";
inline constexpr const char* LocatePath = "/OraProviderSel/locate";
inline constexpr const char* LookupPath = "/OraProviderFSel";

inline constexpr int PacketRows = 25;

// The codes of refusals.
inline constexpr const char* CodeBadLogin = "bad_login";
inline constexpr const char* CodeLockedOut = "locked_out";
inline constexpr const char* CodeSession = "session"; // no token, a token expired or not this server's
inline constexpr const char* CodeRefused = "refused"; // a table or column not on the server's list
inline constexpr const char* CodeBadRequest = "bad_request";
inline constexpr const char* CodeDatabase = "database"; // the central database cannot be reached

} // namespace RegisterProtocol
