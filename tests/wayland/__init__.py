"""dulmo as a native Wayland client: real compositors (sway, kwin, mutter),
headless, read back by Wayland clients (wl-paste) and, where Xwayland also
runs, by X11 clients (xclip)."""
