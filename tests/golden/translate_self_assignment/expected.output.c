/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int f()
{
int c, x;

c = /*Undeclared ID used in assignment, declared by parser*/c + 1; 
x = c; 
return x;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 0 )  /* match argument count with main function */
	printf("%d\n", f());
else
	printf("Input Error: argument count does not match to main function f\n");
}