# What each installed tool does when a user runs it, compared byte for byte:
# its exit status and both output streams. Included by the install and the
# package checks, which define quentaro_check_tool() to run the tool where
# they put it, in an empty folder: one line here for each tool.
#   quentaro_check_tool(TOOL [ARGS ...] [STATUS n] [STDOUT text] [STDERR text])
quentaro_check_tool(quentaro-pack STATUS 255 STDERR "Config file 'QUENTARO.CFG' was not found\n")
quentaro_check_tool(quentaro-pack ARGS --version STDOUT "quentaro-pack ${VERSION}\n")
quentaro_check_tool(quentaro-list ARGS --version STDOUT "quentaro-list ${VERSION}\n")
quentaro_check_tool(quentaro-unpack ARGS --version STDOUT "quentaro-unpack ${VERSION}\n")
quentaro_check_tool(quentaro-unpack STATUS 255 STDERR "Either --core or --ipl-rom is needed: \
the emulator core or the IPL ROM that the image was packed with\n\
Usage: quentaro-unpack (--core FILE | --ipl-rom FILE) [--at BYTES] IMAGE DIR\n")
