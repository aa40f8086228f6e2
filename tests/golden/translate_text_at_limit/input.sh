# An assignment to a three-byte name of a sum of 249 ones: a statement text of 999 bytes.
printf 'main function = f;\nfunction f ( input )\nbegin\n  var xyz;\n  xyz = 1'
for i in $(seq 248); do printf ' + 1'; done
printf ';\n  output xyz;\nend\n'
