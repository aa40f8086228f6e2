# A NUL byte is end of input: the program before it is complete, and what
# follows it is never read.
printf 'main function = f;\nfunction f ( input )\nbegin\n  var x;\n  x = 1;\n  output x;\nend\n'
printf '\0 x = ;;\n'
