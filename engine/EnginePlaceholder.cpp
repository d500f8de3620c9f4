// Top-level patcher sources live here.
