"""A conformance writer of our own: archives and compressed streams composed field by field
and bit by bit from the format, with code tables of its own. It shares nothing with
vokpack, so that a misreading the writer and the reader of this project might share
cannot make them agree unnoticed."""
