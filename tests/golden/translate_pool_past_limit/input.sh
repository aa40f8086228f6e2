# One function (one record for its declaration) and two assignments of a
# sum of 249 ones (249 numbers, 248 sums, the assignment and the statement:
# 499 records), the second in parentheses (one record more): 1000 records in all.
printf 'main function = f;\nfunction f ( input )\nbegin\n  var x;\n'
ones() { printf '1'; for i in $(seq 248); do printf ' + 1'; done; }
printf '  x = '; ones; printf ';\n'
printf '  x = ('; ones; printf ');\n'
printf '  output x;\nend\n'
