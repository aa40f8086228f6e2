# output.c names a directory, so it cannot be created as a file. (A link to
# it, so that the runner sees the same entry before and after the run.)
mkdir sub
ln -s sub output.c
