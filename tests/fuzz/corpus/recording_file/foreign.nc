not a recording
