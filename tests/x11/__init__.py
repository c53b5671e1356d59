"""The program's clipboard owner and its keeper on a private X server, read by
xclip, xsel and a scripted requestor."""
