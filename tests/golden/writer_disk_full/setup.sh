ln -s /dev/full output.c
