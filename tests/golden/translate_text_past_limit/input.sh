# An assignment to a four-byte name of a sum of 249 ones: a statement text of 1000 bytes.
printf 'main function = f;\nfunction f ( input )\nbegin\n  var xyzw;\n  xyzw = 1'
for i in $(seq 248); do printf ' + 1'; done
printf ';\n  output xyzw;\nend\n'
