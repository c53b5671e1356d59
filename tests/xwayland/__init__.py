"""The X11 clipboard under Xwayland: dulmo and the peers on real Wayland
compositors (sway, kwin, mutter, weston), headless, read back by Wayland
clients (wl-paste) and X11 clients (xclip)."""
