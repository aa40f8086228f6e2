/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int mix(int a, int b)
{
int s;

s = a + b; 
return s;
}


int run(int n)
{
int w, t, c, r, m;

r = (n - 1) * /*Undeclared ID used in assignment, declared by parser*/c; 
/*Undeclared ID used in assignment, declaration added by parser*/
t = n; 
/*Invalid assignment using ==, corrected by parser*/
r=n; 
/*Isolated expression: must be evaluated in a statement*/
/*n + 1*/; 
r = mix(n, 2) + 0/*Undeclared function in function call*/; 
m = mix(/*Undeclared ID used in assignment, declared by parser*/w, 1); 
while (r == 1)
{
r = r - 1;
while (m > 0)
{
m = m - 1;
}
;
}
; 
return r;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 1 )  /* match argument count with main function */
	printf("%d\n", run(atoi(argv[0])));
else
	printf("Input Error: argument count does not match to main function run\n");
}