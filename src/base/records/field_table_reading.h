#pragma once

// Whether a record is read by its field table. A record whose recordFromJson is specialised by hand says it is
// not, beside that specialisation: `template <> inline constexpr bool kReadByFieldTable<R> = false;`. The text
// reader then reads it by that reader, from a tree of just that record.
template <class R>
inline constexpr bool kReadByFieldTable = true;
