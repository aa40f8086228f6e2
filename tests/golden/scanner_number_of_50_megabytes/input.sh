# A number of 50,000,000 nines: read as one token however many refills it
# takes, and wrapped to 32 bits digit by digit.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = '
head -c 50000000 /dev/zero | tr '\0' '9'
printf ';\n  output x;\nend\n'
