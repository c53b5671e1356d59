"""The list window on a private desktop (Xvfb and openbox), driven by xdotool."""
