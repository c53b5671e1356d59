"""The installed program, run from a relocated copy of the installed tree."""
